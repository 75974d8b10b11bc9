#pragma once

#include <encoding.h>

#include <QString>

// How the window's messages name a choice of encoding: the item of its encoding choice box
// ("choose UTF-8"), where the command line names its option.
inline QString encodingChoiceInWindow(Encoding encoding)
{
    return QStringLiteral("choose %1").arg(encodingName(encoding));
}
