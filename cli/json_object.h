#pragma once

#include <QByteArray>
#include <QString>

// One JSON object written in the order its members are added, on one line.
class JsonObject
{
public:
    JsonObject &add(const char *name, const QString &text);
    JsonObject &add(const char *name, int number);
    JsonObject &add(const char *name, bool value);
    // A literal would turn into bool; pass a QString.
    JsonObject &add(const char *name, const char *text) = delete;
    // A number with one decimal, as in 66.6.
    JsonObject &addTenths(const char *name, double number);
    // A value that is JSON already (an array, another object).
    JsonObject &addJson(const char *name, const QByteArray &json);
    QByteArray text() const { return m_text + '}'; }

private:
    void addName(const char *name);

    QByteArray m_text = "{";
};
