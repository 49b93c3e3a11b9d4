// The rich-text box's widget: a QTextEdit that keeps protected text and a
// character limit against the user's typing, pasting and dropping, and the
// conversion between its document and the shared document model.
#pragma once
#include <QTextEdit>

#include "richtext/document.h"

namespace vks::gui {

class RichTextEdit : public QTextEdit {
public:
    explicit RichTextEdit(QWidget* parent);
    // 0: no limit. Counted as scripts count (a line break is two).
    void setMaxLength(int n) { maxLength_ = n; }
    int maxLength() const { return maxLength_; }

    rich::Document toDocument() const;
    // Replaces the whole text as one step the user can undo.
    void setDocument(const rich::Document& doc);
    // The selection as scripts count it.
    void selection(int* start, int* length) const;
    void select(int start, int length);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing the selection (or, with `before`/`after`, the
    // character before or after the caret) by `inserted` is allowed.
    bool editAllowed(int before, int after, const QString& inserted) const;
    int maxLength_ = 0;
};

}  // namespace vks::gui
