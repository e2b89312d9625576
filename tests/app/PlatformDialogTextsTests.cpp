// Qt's own dialogs inside the German window: the file dialogs, the replace question and the
// buttons of message boxes come with the translations of the user's locale (the test main starts
// the program environment with German formats).
#include "TestSupport.h"
#include "foMain.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Visible texts without the mnemonic marker ("&Speichern" reads "Speichern").
QString Shown(const QString& text) {
    return QString(text).remove(QLatin1Char('&'));
}

QStringList ButtonTexts(const QWidget& w) {
    QStringList texts;
    for (const auto* b : w.findChildren<QPushButton*>())
        if (b->isVisible())
            texts << Shown(b->text());
    return texts;
}

} // namespace

TEST(PlatformDialogTexts, FileDialogsAreGerman) {
    QFileDialog open;
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.show();
    EXPECT_TRUE(ButtonTexts(open).contains(QStringLiteral("Öffnen")))
        << ButtonTexts(open).join('|').toStdString();
    EXPECT_TRUE(ButtonTexts(open).contains(QStringLiteral("Abbrechen")));
    const auto* name = open.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Shown(name->text()), QStringLiteral("Dateiname:"));

    QFileDialog save;
    save.setOption(QFileDialog::DontUseNativeDialog);
    sdPDFEinrichten(save);
    save.show();
    EXPECT_TRUE(ButtonTexts(save).contains(QStringLiteral("Speichern")));
    EXPECT_TRUE(ButtonTexts(save).contains(QStringLiteral("Abbrechen")));
}

TEST(PlatformDialogTexts, ReplaceQuestionIsGerman) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile earlier(dir.filePath(QStringLiteral("Bericht.pdf")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("%PDF-1.4\n");
    earlier.close();

    QFileDialog save;
    save.setOption(QFileDialog::DontUseNativeDialog);
    sdPDFEinrichten(save);
    save.setDirectory(dir.path());
    save.selectFile(QStringLiteral("Bericht.pdf"));
    save.show();

    QString question;
    QStringList buttons;
    testsupport::WhenModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        buttons = ButtonTexts(*box);
        box->button(QMessageBox::No)->click();
    });
    static_cast<QDialog&>(save).accept(); // the Save button, as a click gives it
    EXPECT_TRUE(question.contains(QStringLiteral("Bericht.pdf"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("existiert bereits"))) << question.toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Ja"))) << buttons.join('|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Nein")));
    // "Nein" keeps the dialog open and the earlier file untouched.
    EXPECT_TRUE(save.isVisible());
    EXPECT_EQ(testsupport::readFile(earlier.fileName()), QByteArray("%PDF-1.4\n"));
}
