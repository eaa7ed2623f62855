#pragma once

#include <QMetaObject>
#include <QRect>

class QLineEdit;
class QScrollArea;
class QWidget;

namespace ui {
class Form;
}

namespace app {

// Puts a page's back button at the left end of its tool bar.
void AlignBackButton(QWidget* button);

// Asks the virtual keyboard, where the platform has one, for numbers and punctuation when the
// edit is typed into; on a desktop nothing shows.
void SetNumericKeyboard(QLineEdit* edit);

// Shows or hides an optional row directly under another row of the same column (at the top
// when there is no anchor): the row takes its place right after the anchor in the parent's
// layout. When its visibility changes and resizeParent is set, a parent of fixed height grows
// by the row's height (or shrinks by it); a parent without a fixed height follows its layout
// anyway. The parent is laid out again at once. Nothing fails.
void ShowControlBelow(QWidget* control, QWidget* anchor, bool visible, bool resizeParent);

// Keeps the control being edited above the platform's virtual keyboard on a page whose rows
// sit in a vertical scroll box: while the keyboard shows, a spacer at the end of the box's
// content makes room for it and the box scrolls so that the focused control's lower edge lies
// on the keyboard's upper edge. On a platform without a virtual keyboard (a desktop) the
// keyboard never shows: the spacer keeps the height 0 and nothing moves.
//
// A plain record that a page embeds and attaches in its constructor.
struct KeyboardScroller {
    // Told after every show (true) and hide (false) that the scroller handles; may be null.
    void (*notify)(void* data, bool shown) = nullptr;
    void* notifyData = nullptr;
    ui::Form* form = nullptr;
    QScrollArea* scrollBox = nullptr;
    QWidget* spacer = nullptr;
    bool shown = false;

    // Hooks the platform keyboard's showing and hiding for this page (replacing an earlier
    // attachment). Without a spacer one is made: an empty row of height 0 at the end of the
    // scroll box's content, owned by the page.
    static void Attach(KeyboardScroller& scroller, ui::Form* form, QScrollArea* scrollBox, QWidget* spacer);

    // The keyboard came up over the rectangle (screen coordinates). A second show without a
    // hide in between changes nothing.
    void OnKeyboardShown(const QRect& keyboard);
    // The keyboard went; a hide without a show changes nothing. The scroll position stays.
    void OnKeyboardHidden();

private:
    QMetaObject::Connection keyboardConnection_;
};

} // namespace app
