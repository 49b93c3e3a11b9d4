// The engine's view of the script objects (windows, controls, the printer ...).
// The object model fills it; until then every lookup answers "nothing".
#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

#include "gui/object_requests.h"

namespace vks {

class VKS;

class ObjectModel {
public:
    virtual ~ObjectModel() = default;
    // Reads "OBJECT の PROPERTY"; nothing when the text names no readable property.
    virtual std::optional<QString> readProperty(VKS& engine, const QString& text, bool quiet);
    // Sets "OBJECT の PROPERTY" from a raw value text as written in the statement.
    virtual void writeProperty(VKS& engine, const QString& text, const QString& rawValue);
    // A command statement addressed to an object that runs statements itself (a
    // plug-in): true when the object took it. Asked before the verb is looked up;
    // the engine's record holds the statement's parse.
    virtual bool runStatement(VKS& engine, const QString& text);
    // Whether a word without "の" may read a property of the object last named
    // (readProperty answers nothing for every such word when not).
    virtual bool hasTopicObject(VKS& engine);
    // Whether a name denotes an object.
    virtual bool exists(VKS& engine, const QString& name);
    // Shows the window of that name, creating it when needed; false on failure.
    virtual bool showWindow(VKS& engine, const QString& name, bool topmost, bool modal);
    // Whether anything can still raise an event (an enabled timer, a window the
    // user can close); 待機 returns when nothing can.
    virtual bool eventsPossible(VKS& engine);
    // A new run starts: forget every object.
    virtual void reset(VKS& engine);
    // The run ends: release hooks and close media.
    virtual void endRun(VKS& engine);
    // The process ends next: items that only hold memory (the rows of lists,
    // trees and grids) are left to the system instead of freed one by one.
    virtual void leaveItemsToExit() {}
    // Lets pending events run once (休憩, and after 作る, 閉じる ...).
    virtual void processEvents(VKS& engine);
    // The setting item 背景: the background colour of the current window.
    virtual void setWindowBackground(VKS& engine, qint32 color);
    // The setting item マウスカーソル: the pointer of the current window
    // (a number of table 207, or 99 with a picture file).
    virtual void setMousePointer(VKS& engine, int pointer, const QString& file);
    // The clipboard's text.
    virtual QString clipboardText(VKS& engine);
    virtual void setClipboardText(VKS& engine, const QString& text);

    // 追加: adds to the object; reports message 104 itself when there is no such object.
    virtual ObjectAnswer addToObject(VKS& engine, const AddRequest& request);
    // 追加 to "タスクトレイ": the current window's icon in the notification area.
    virtual void addToTray(VKS& engine);
    // 検索 in an object, found quietly: a list box selects the first item that
    // begins with the text (ignoring case) or clears its selection; a text box
    // opens the find dialog; a browser opens its search page.
    virtual ObjectAnswer findInObject(VKS& engine, const QString& name, const QString& sought);
    // 置き換え: the replace dialog on a text box, found quietly.
    virtual ObjectAnswer replaceInObject(VKS& engine, const QString& name, const QString& find,
                                         const QString& replacement);
    // 保存 of a window, picture box or image (found quietly) as a picture file;
    // NoObject or OtherKind let the command save the name's value as text.
    virtual ObjectAnswer savePicture(VKS& engine, const QString& name, const QString& file);

private:
    QString clipboard_;
};

}  // namespace vks
