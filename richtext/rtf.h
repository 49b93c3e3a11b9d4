// Rich Text Format for the rich-text box: a reader of what word processors
// write (text, fonts, sizes, colours, bold, italic, underline, strike-through,
// protection, alignment and indents; Japanese text as \'hh bytes of the
// font's code page or as \uN) and a writer that they read back.
//
// The reader is strict about what it acts on and lenient about damage: it
// never follows links or embedded objects (pictures, objects, included files
// and fields are skipped; a field shows its last result), it bounds nesting
// and \bin, and on broken input (unbalanced braces, a cut \'h, a huge number)
// it keeps what it could read. It works in one pass over the input.
#pragma once
#include <QString>

#include "richtext/document.h"

namespace vks::rich {

// Whether the text begins like RTF ("{\rtf", after blanks).
bool looksLikeRtf(const QString& text);
// The document RTF describes; text that does not begin like RTF gives false
// and leaves *out alone. Characters above 0x7F in the text are taken as
// themselves (text already decoded); \'hh bytes go through the code page of
// the font in use (\fcharset, \cpg) or of the document (\ansicpg).
// `base` fills what the RTF does not say (its font table may be missing).
bool readRtf(const QString& rtf, const CharFormat& base, Document* out);
// RTF of the document: code page 932, every character outside ASCII as
// CP932 bytes when CP932 holds it, else as \uN with "?" for readers that do
// not know \u. Pure ASCII.
QString writeRtf(const Document& doc);

}  // namespace vks::rich
