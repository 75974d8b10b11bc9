#pragma once

#include <QString>

// The table of functions of one of the program's modules: a shared library built with it
// (cmake/VerbatrixModules.cmake) whose entry function returns a struct that starts with the int
// version of its layout. The module is opened the first time a command needs it and stays
// open until the program ends.
//
// The installed program looks for it in its module folder (lib/verbatrix beside bin/), a
// program of the build tree in the build's module folder.
//
// Throws Error naming the module, what needs it (`purpose`) and why it cannot be used when the
// file is missing, does not load, lacks the entry, or is of another version.
const void *programModuleEntry(
    const QString &fileName, const char *entryName, int version, const QString &purpose);

template <typename Module>
const Module &programModule(const QString &fileName, const char *entryName, const QString &purpose)
{
    return *static_cast<const Module *>(
        programModuleEntry(fileName, entryName, Module::CurrentVersion, purpose));
}

// Where the module of this file name is looked for, in order.
QStringList programModuleCandidates(const QString &fileName);
