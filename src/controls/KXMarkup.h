#pragma once
// The small markup of balloon messages: <b>, <i>, <u> with their closing tags, <br>, and
// <font color=...> ... </font>, where the colour is a name ("red", "clRed"), "#RRGGBB" or
// "$BBGGRR" (the TColor hex form). Tags may close in another order than they opened
// ("<u><b>x</u></b>"). Everything else is text: an unknown tag, a stray "<" or "&" shows as
// written. Outside texts (file names, tag values) go into a message through EscapeMarkup, so
// that a title holding "<b>" shows those letters and never turns bold.
// Any thread.

#include <QString>

// The text with "&", "<" and ">" written as entities, so that the markup shows it as it is.
QString EscapeMarkup(const QString& text);
// The markup as Qt rich text: each run of text in its own span with its style; line breaks
// kept, entities of EscapeMarkup kept.
QString MarkupToRichText(const QString& markup);
// The text the markup shows, without its tags.
QString MarkupToPlainText(const QString& markup);
