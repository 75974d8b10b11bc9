#pragma once

struct SaveOptions;
class Dialogs;
class QWidget;

// Gives Save its questions to the user, asked through dialogs over parent: "Save anyway?" where
// a file would lose text, be replaced after a change on disk or lose its links, and whether to
// keep a file's layout or rewrite it sorted.
void askSaveQuestionsThrough(Dialogs &dialogs, QWidget *parent, SaveOptions &options);
