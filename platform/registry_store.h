// The registry as a private store of this user: one UTF-8 text file under
// $XDG_CONFIG_HOME/vakusu/, in the familiar ".reg" layout. Keys and value
// names compare without regard to case; values are text of any length. The
// file is replaced atomically under a lock, so an interrupted write leaves the
// old file whole. Nothing here touches the system.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace vks {

// The predefined roots.
enum class RegistryRoot {
    None = 0,
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

// "HKEY_CURRENT_USER" and the other root names (exact, upper case); None when unknown.
RegistryRoot registryRootByName(const QString& name);
QString registryRootName(RegistryRoot root);

class RegistryStore {
public:
    // The store file of this user, or another file (tests).
    explicit RegistryStore(const QString& filePath = defaultFilePath());
    static QString defaultFilePath();
    const QString& filePath() const { return path_; }

    enum class ReadResult { Ok, NoKey, NoValue, NotText };
    // Reads a value; an empty name is the key's default value. Key paths use
    // "\" between their parts; leading, trailing and doubled "\" are ignored.
    ReadResult read(RegistryRoot root, const QString& keyPath, const QString& name, QString* text) const;
    std::optional<QString> readText(RegistryRoot root, const QString& keyPath, const QString& name) const;
    bool keyExists(RegistryRoot root, const QString& keyPath) const;
    // The names of the values and of the direct sub-keys of a key.
    QStringList valueNames(RegistryRoot root, const QString& keyPath) const;
    QStringList subKeys(RegistryRoot root, const QString& keyPath) const;

    // Creates the key when needed and sets a text value; false when the
    // store cannot be written (and *error says why) or the root takes no values.
    bool writeText(RegistryRoot root, const QString& keyPath, const QString& name, const QString& text,
                   QString* error = nullptr);
    // Deletes a key with everything below it; false when there is no such key.
    bool deleteKey(RegistryRoot root, const QString& keyPath, QString* error = nullptr);
    bool deleteValue(RegistryRoot root, const QString& keyPath, const QString& name, QString* error = nullptr);

private:
    QString path_;
};

}  // namespace vks
