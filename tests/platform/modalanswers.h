#pragma once

#include <QColor>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Answers the modal dialogs that open while it lives, one answer per dialog, in order.
// A dialog beyond the answers is rejected and counted, so a test never hangs on one.
class ModalAnswers {
public:
    using Answer = std::function<void(QWidget* pDialog)>;

    explicit ModalAnswers(std::vector<Answer> answers = {});
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    int Answered() const { return m_nAnswered; }
    int Unexpected() const { return m_nUnexpected; }

private:
    void Poll();

    std::vector<Answer> m_answers;
    int m_nAnswered = 0;
    int m_nUnexpected = 0;
    QPointer<QWidget> m_pLast;
    // The dialogs whose answers are running, innermost last.
    std::vector<QPointer<QWidget>> m_answering;
    QPointer<QWidget> m_pSeen;
    QTimer m_timer;
};

// What a message box showed.
struct ShownMessage {
    QString strCaption;
    QString strText;
    QMessageBox::Icon nIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Clicks the button of a message box, recording what it showed.
ModalAnswers::Answer ClickButton(QMessageBox::StandardButton button,
                                 ShownMessage* pShown = nullptr);
// Chooses strPath in a file dialog.
ModalAnswers::Answer ChooseFile(const QString& strPath);
// Presses Escape in the dialog.
ModalAnswers::Answer PressEscape();
// Leaves a colour picker with button, after recording the colour it opened with and, if
// clrChosen is valid, choosing that colour.
ModalAnswers::Answer AnswerPicker(QDialogButtonBox::StandardButton button,
                                  QColor* pShownAtStart = nullptr, QColor clrChosen = {});
