#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test binary runs headless with a real QApplication, and with runtime, config and
// data folders of its own so that it never touches the user's settings.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", TARVEL_TEST_HOME "/runtime");
    qputenv("XDG_CONFIG_HOME", TARVEL_TEST_HOME "/config");
    // A data folder of the run's own, so that autosaves never meet the user's or another
    // run's.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    // The editor's own texts, which most checks name, are those of a Korean locale; the
    // checks of the English interface choose it themselves.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
