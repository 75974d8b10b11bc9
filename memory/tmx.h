#pragma once

#include <QList>
#include <QString>

class QIODevice;

// One translation unit of a TMX document: its texts by language.
struct TmxUnit
{
    struct Variant
    {
        QString language;
        QString text;
    };
    QString id; // the tuid; may be empty
    QString sourceLanguage; // the unit's srclang, else the header's
    QList<Variant> variants;
    int line = 0;
};

struct TmxDocument
{
    QString sourceLanguage; // the header's srclang, "*all*" when any language can be the source
    QList<TmxUnit> units;
};

// Reads a TMX 1.4 document. Inline codes (<bpt>, <ept>, <ph>, <it>, <ut>, <hi>, <sub>) give
// the text they hold. Throws Error "NAME:LINE: what is wrong" for a document that is not
// well-formed, has a DOCTYPE with declarations of its own (which could make the reader expand
// entities without end; one that names the TMX DTD is fine and not fetched), is not TMX 1.4,
// has no header srclang, or a <tuv> without language.
TmxDocument readTmx(QIODevice &device, const QString &name);

// Writes a TMX 1.4 document (UTF-8) for plain texts. Throws Error when a text holds a
// character XML 1.0 cannot carry, or the device fails.
void writeTmx(QIODevice &device, const TmxDocument &document, const QString &toolVersion);
