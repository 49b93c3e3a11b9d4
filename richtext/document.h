// Formatted text as the rich-text box holds it: paragraphs of runs, each run
// with one character format. Both backends use it: the headless one keeps
// the text in it, the widget's text is turned into it and back, and the RTF
// reader and writer speak it. Qt Core only.
//
// Positions are those a script sees: paragraphs are joined by CR LF, which
// counts as two characters.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vks::rich {

struct CharFormat {
    QString font = QStringLiteral("Noto Sans CJK JP");
    double size = 9;          // points
    qint32 color = 0;         // 0x00BBGGRR
    bool bold = false, italic = false, underline = false, strike = false;
    bool protect = false;     // the user cannot change this text
    bool operator==(const CharFormat&) const = default;
};

struct Run {
    QString text;             // no paragraph breaks
    CharFormat format;
};

enum class Align : quint8 { Left = 0, Right = 1, Centre = 2, Justify = 3 };

struct Paragraph {
    Align align = Align::Left;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0;   // pixels
    QList<Run> runs;
    int length() const;
    QString text() const;
};

// What a selection word reads or sets.
enum class Attr : quint8 {
    Bold, Italic, Underline, Strike, Protect, Color, Font, Size,   // characters
    Align, LeftIndent, RightIndent,                                // paragraphs
};

class Document {
public:
    Document() : paragraphs_{Paragraph{}} {}
    static Document fromPlainText(const QString& text, const CharFormat& format);

    const QList<Paragraph>& paragraphs() const { return paragraphs_; }
    // Paragraphs as they are; an empty list becomes one empty paragraph.
    void setParagraphs(QList<Paragraph> paragraphs);
    // The format new text takes where there is no neighbour to copy.
    const CharFormat& base() const { return base_; }
    void setBase(const CharFormat& f) { base_ = f; }

    QString plainText() const;   // paragraphs joined by CR LF
    int length() const;          // of plainText()

    // The attribute over [start, start + length): its value when the whole
    // range has one, nullopt when it is mixed. An empty range reads the
    // character before it (paragraph attributes: the paragraph it is in).
    std::optional<QVariant> state(Attr attr, int start, int length) const;
    void apply(Attr attr, const QVariant& value, int start, int length);
    // The whole text takes the attribute (the box's own font and size).
    void applyAll(Attr attr, const QVariant& value);
    // Replaces [start, start + length) by text (CR LF, CR or LF break
    // paragraphs). The new text takes the format of the character before it,
    // without its protection.
    void replace(int start, int length, const QString& text);
    // Whether any character of [start, start + length) is protected; an
    // empty range asks whether typing there would split a protected run.
    bool touchesProtected(int start, int length) const;
    // Joins neighbouring runs of one format and drops empty runs.
    void normalize();

private:
    struct Place {
        int paragraph = 0;
        int offset = 0;   // within the paragraph's text
    };
    Place place(int pos) const;
    // Splits runs so that a run begins at the place; returns the run's index.
    int splitAt(Paragraph& p, int offset);
    CharFormat formatBefore(Place at) const;
    QList<Paragraph> paragraphs_;
    CharFormat base_;
};

bool setCharAttr(CharFormat& f, Attr attr, const QVariant& value);
QVariant charAttr(const CharFormat& f, Attr attr);

}  // namespace vks::rich
