#pragma once

#include <QString>

#include <exception>

// A failure of a command, carrying the text shown to the user. Commands raise it where the
// failure happens; the window shows it in a message box, the command line on standard error.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
