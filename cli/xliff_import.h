#pragma once

#include <QStringList>

class QCommandLineParser;

// import --format xliff: positional is DOC.xlf and the language files. Checks the whole
// document against the loaded files before the document's file is written.
void importXliff(const QCommandLineParser &parser, const QStringList &positional);
