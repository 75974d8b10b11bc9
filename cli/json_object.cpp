/*
 * Appends members to one growing line of JSON text. Each adding method lets addName write the
 * separator, the quoted name and the colon, appends its value and returns the object, so that
 * calls can be chained.
 */
#include "json_object.h"

#include <table_json.h>

void JsonObject::addName(const char *name)
{
    // The text starts as a lone opening brace, so a size of 1 means that no member came before and
    // no comma is due.
    if (m_text.size() > 1)
        m_text += ", ";
    appendJsonString(m_text, QString::fromUtf8(name));
    m_text += ": ";
}

JsonObject &JsonObject::add(const char *name, const QString &text)
{
    addName(name);
    appendJsonString(m_text, text);
    return *this;
}

JsonObject &JsonObject::add(const char *name, int number)
{
    addName(name);
    m_text += QByteArray::number(number);
    return *this;
}

JsonObject &JsonObject::add(const char *name, bool value)
{
    addName(name);
    m_text += value ? "true" : "false";
    return *this;
}

JsonObject &JsonObject::addJson(const char *name, const QByteArray &json)
{
    addName(name);
    m_text += json;
    return *this;
}

JsonObject &JsonObject::addTenths(const char *name, double number)
{
    addName(name);
    m_text += QByteArray::number(number, 'f', 1);
    return *this;
}
