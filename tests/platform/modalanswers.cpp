#include "modalanswers.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

ModalAnswers::ModalAnswers(std::vector<Answer> answers) : m_answers(std::move(answers)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(5);
}

void ModalAnswers::Poll() {
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal == nullptr || !pModal->isVisible() || pModal == m_pLast) {
        m_pSeen = nullptr;
        return;
    }
    // A dialog whose answer opened another one is seen again once that one closes, while
    // its answer still runs: it is not answered twice at once.
    if (std::find(m_answering.begin(), m_answering.end(), pModal) != m_answering.end())
        return;
    // A dialog that is active again only while the message box over it closes and its
    // answer closes the dialog too is no dialog to answer: it must still be there next time.
    if (pModal != m_pSeen) {
        m_pSeen = pModal;
        return;
    }
    m_pLast = pModal;
    if (m_nAnswered < int(m_answers.size())) {
        // Answered from a timer of its own, so that a dialog the answer opens in turn
        // is still polled for.
        Answer answer = m_answers[std::size_t(m_nAnswered++)];
        QPointer<QWidget> pDialog = pModal;
        QTimer::singleShot(0, &m_timer, [this, answer, pDialog] {
            if (pDialog == nullptr)
                return;
            m_answering.push_back(pDialog);
            answer(pDialog);
            m_answering.pop_back();
        });
        return;
    }
    ++m_nUnexpected;
    if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
        ADD_FAILURE() << "unexpected message: " << pBox->text().toStdString();
    if (auto* pDialog = qobject_cast<QDialog*>(pModal))
        pDialog->reject();
}

ModalAnswers::Answer ClickButton(QMessageBox::StandardButton button, ShownMessage* pShown) {
    return [button, pShown](QWidget* pDialog) {
        auto* pBox = qobject_cast<QMessageBox*>(pDialog);
        if (pBox == nullptr) {
            ADD_FAILURE() << "expected a message box, got " << pDialog->metaObject()->className();
            static_cast<QDialog*>(pDialog)->reject();
            return;
        }
        if (pShown != nullptr)
            *pShown = {pBox->windowTitle(), pBox->text(), pBox->icon(), pBox->standardButtons()};
        QAbstractButton* pButton = pBox->button(button);
        if (pButton == nullptr) {
            ADD_FAILURE() << "the message box has no such button: " << pBox->text().toStdString();
            pBox->reject();
            return;
        }
        QTest::mouseClick(pButton, Qt::LeftButton);
    };
}

ModalAnswers::Answer ChooseFile(const QString& strPath) {
    return [strPath](QWidget* pDialog) {
        auto* pFileDialog = qobject_cast<QFileDialog*>(pDialog);
        if (pFileDialog == nullptr) {
            ADD_FAILURE() << "expected a file dialog, got " << pDialog->metaObject()->className();
            static_cast<QDialog*>(pDialog)->reject();
            return;
        }
        // As a user would: the full path typed into the name field.
        auto* pNameEdit = pFileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        pNameEdit->setText(strPath);
        static_cast<QDialog*>(pFileDialog)->accept();
    };
}

ModalAnswers::Answer PressEscape() {
    return [](QWidget* pDialog) { QTest::keyClick(pDialog, Qt::Key_Escape); };
}

ModalAnswers::Answer AnswerPicker(QDialogButtonBox::StandardButton button, QColor* pShownAtStart,
                                  QColor clrChosen) {
    return [=](QWidget* pDialog) {
        auto* pPicker = qobject_cast<QColorDialog*>(pDialog);
        if (pPicker == nullptr) {
            ADD_FAILURE() << "expected a colour picker, got " << pDialog->metaObject()->className();
            static_cast<QDialog*>(pDialog)->reject();
            return;
        }
        if (pShownAtStart != nullptr)
            *pShownAtStart = pPicker->currentColor();
        if (clrChosen.isValid())
            pPicker->setCurrentColor(clrChosen);
        QTest::mouseClick(pPicker->findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
    };
}
