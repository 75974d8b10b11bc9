#pragma once

#include <QByteArray>

// The text of a Hunspell affix file (.aff) changed so that a search for suggestions looks for
// typing errors alone, at a fraction of the cost:
// - no n-gram search over the whole word list (MAXNGRAMSUGS 0);
// - no letter of a MAP group (letters a word may have the one in place of the other, tried in
//   every combination) that is only another member in capitals: "MAP aàâäAÀÂÄ" becomes
//   "MAP aàâä", and "MAP bB" goes. Such members multiply the combinations of a word of n
//   mapped letters by up to 2^n, while the one capital a word may lack is found by the TRY
//   letters anyway (a replaced letter).
// Lines of other kinds keep their bytes. MAP lines stay as they are when the file's encoding
// (its SET line) is unknown.
QByteArray typingErrorAffixes(const QByteArray &aff);
