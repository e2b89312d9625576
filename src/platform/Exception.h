#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The error type of this program: carries the text the user sees in the message box.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Text of any exception for the user: our own message, else what() decoded as UTF-8.
QString ExceptionText(const std::exception& e);
