/*
 * Default object model used until a real one fills it: lookups answer nothing or false and setters
 * do nothing. The clipboard is only a string held in the object itself, and pending events go to
 * the engine's ui when one is set. Of the object requests, only 追加 reports message 104 itself;
 * find, replace and save return NoObject silently so their commands can fall back, as 保存 does by
 * saving the name's value as text.
 */
#include "gui/objects.h"

#include "engine/vks.h"

namespace vks {

std::optional<QString> ObjectModel::readProperty(VKS&, const QString&, bool) { return std::nullopt; }
void ObjectModel::writeProperty(VKS&, const QString&, const QString&) {}
bool ObjectModel::runStatement(VKS&, const QString&) { return false; }
bool ObjectModel::hasTopicObject(VKS&) { return false; }
bool ObjectModel::exists(VKS&, const QString&) { return false; }
bool ObjectModel::showWindow(VKS&, const QString&, bool, bool) { return false; }
bool ObjectModel::eventsPossible(VKS&) { return false; }
void ObjectModel::reset(VKS&) {}
void ObjectModel::endRun(VKS&) {}
void ObjectModel::processEvents(VKS& engine) {
    if (engine.ui) engine.ui->processEvents();
}
void ObjectModel::setWindowBackground(VKS&, qint32) {}
void ObjectModel::setMousePointer(VKS&, int, const QString&) {}
// Reads back whatever setClipboardText last stored, empty before any set.
QString ObjectModel::clipboardText(VKS&) { return clipboard_; }
void ObjectModel::setClipboardText(VKS&, const QString& text) { clipboard_ = text; }
ObjectAnswer ObjectModel::addToObject(VKS& engine, const AddRequest& request) {
    engine.reportError(104, Icon::Warning, request.objectName);
    return ObjectAnswer::NoObject;
}
void ObjectModel::addToTray(VKS&) {}
ObjectAnswer ObjectModel::findInObject(VKS&, const QString&, const QString&) { return ObjectAnswer::NoObject; }
ObjectAnswer ObjectModel::replaceInObject(VKS&, const QString&, const QString&, const QString&) {
    return ObjectAnswer::NoObject;
}
ObjectAnswer ObjectModel::savePicture(VKS&, const QString&, const QString&) { return ObjectAnswer::NoObject; }

}  // namespace vks
