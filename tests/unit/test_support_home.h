// A private HOME with its own XDG folders and TMPDIR for one test: nothing a
// test does through the path layer lands outside it.
#pragma once
#include <QByteArray>
#include <QTemporaryDir>
#include <map>
#include <string>

namespace vks::test {

class PrivateHome {
public:
    PrivateHome() {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
            saved_[name] = qgetenv(name);
        qputenv("HOME", path("home").toUtf8());
        qputenv("XDG_DATA_HOME", path("home/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("home/config").toUtf8());
        qputenv("TMPDIR", path("tmp").toUtf8());
    }
    ~PrivateHome() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) qunsetenv(name.c_str());
            else qputenv(name.c_str(), value);
        }
    }
    QString path(const QString& sub = QString()) const {
        return sub.isEmpty() ? dir_.path() : dir_.path() + u'/' + sub;
    }

private:
    QTemporaryDir dir_;
    std::map<std::string, QByteArray> saved_;
};

}  // namespace vks::test
