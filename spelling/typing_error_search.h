#pragma once

#include "typing_error_tables.h"

#include <QStringList>
#include <QStringView>

#include <functional>

// The words one typing error away from a misspelt word that `isCorrect` accepts, at most
// `limit` of them, in the order Hunspell deems them likely:
// 1. a string of the REP table in place of another;
// 2. a letter of a MAP group in place of another of its group;
// 3. two neighbouring letters swapped;
// 4. a letter replaced by its neighbour on the keyboard (KEY);
// 5. a letter dropped;
// 6. a TRY letter inserted;
// 7. a letter replaced by a TRY letter (in a long word 6 and 7 try the most frequent of the
//    small TRY letters only, at least 20 of them, some 700 candidates at most);
// 8. two letters of MAP groups replaced at once ("elevee" gives "élevée"), 200 candidates at
//    most.
// No candidate is looked up twice, and the search stops at `limit`, so it costs some hundreds
// of lookups per word at most. Capitals follow the word: a capitalised word is searched with
// its first letter small and its candidates capitalised, a word in capitals in small letters
// with its candidates in capitals; in other words capital TRY letters go to the first position
// only ("Grzähler" gives "Erzähler", "dtola" "Stola"), and a word of mixed case is searched as
// it stands, then in small letters with its candidates capitalised ("OSdexo" gives "Sodexo").
// A REP replacement with a space is
// accepted when each of its words is.
QStringList typingErrorSuggestions(QStringView word, const TypingErrorTables &tables,
    const std::function<bool(const QString &)> &isCorrect, int limit);
