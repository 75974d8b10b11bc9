#pragma once

#include "cli_support.h"

#include <QList>
#include <QString>

struct ManPageCommand
{
    QString name;
    QString summary;
    CommandLine commandLine;
};

// verbatrix-cli.1 in man(7) markup, made from the same texts as each command's --help.
QString manPage(const QList<ManPageCommand> &commands, const QString &version);
