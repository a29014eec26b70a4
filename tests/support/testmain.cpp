#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs headless with a real QApplication, and with runtime and config
// folders of its own so that it never touches the user's settings.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", TARVEL_TEST_HOME "/runtime");
    qputenv("XDG_CONFIG_HOME", TARVEL_TEST_HOME "/config");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
