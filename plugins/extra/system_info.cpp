// ＣＰＵ and メモリ: the processor and the memory as /proc tells them.
//   ＣＰＵの数, ＣＰＵの名前, ＣＰＵのクロック (MHz), ＣＰＵの使用率 (percent since the last
//   read, or over a tenth of a second for the first)
//   メモリの全体, メモリの空き, メモリの使用率 (percent), メモリのスワップ全体,
//   メモリのスワップ空き (bytes)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "plugins/extra/plugin_object.h"
#include "plugins/extra/classes.h"

namespace vakusu_extra {
namespace {

std::string number(double v) {
    std::ostringstream out;
    if (v == std::floor(v) && std::fabs(v) < 1e15) out << static_cast<long long>(v);
    else out << std::round(v * 10) / 10;
    return out.str();
}

// The first field of a line of /proc/cpuinfo with that name.
std::string cpuInfo(const std::string& field) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size(), field) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string v = line.substr(colon + 1);
        v.erase(0, v.find_first_not_of(" \t"));
        return v;
    }
    return std::string();
}

struct CpuTimes {
    unsigned long long busy = 0, total = 0;
};

CpuTimes readCpuTimes() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    unsigned long long v[10] = {};
    in >> cpu;
    for (auto& x : v) in >> x;
    CpuTimes t;
    for (int i = 0; i < 8; ++i) t.total += v[i];  // guest time is already in user time
    t.busy = t.total - v[3] - v[4];               // idle and iowait
    return t;
}

class InfoCpu : public PluginObject {
public:
    using PluginObject::PluginObject;
    int get(const std::string& w, std::string* value) override {
        if (w == "数") *value = number(double(sysconf(_SC_NPROCESSORS_ONLN)));
        else if (w == "名前") *value = cpuInfo("model name");
        else if (w == "クロック") *value = number(std::round(std::atof(cpuInfo("cpu MHz").c_str())));
        else if (w == "使用率") *value = number(usage());
        else return VAKUSU_NOT_MINE;
        return VAKUSU_HANDLED;
    }

private:
    double usage() {
        if (last_.total == 0) {
            last_ = readCpuTimes();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const CpuTimes now = readCpuTimes();
        const double total = double(now.total - last_.total), busy = double(now.busy - last_.busy);
        last_ = now;
        return total > 0 ? std::round(busy * 100 / total) : 0;
    }
    CpuTimes last_;
};

// A field of /proc/meminfo in bytes; -1 when absent.
double memInfo(const std::string& field) {
    std::ifstream in("/proc/meminfo");
    std::string name, unit;
    double kb = 0;
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == field + ":") return kb * 1024;
    }
    return -1;
}

class InfoMemory : public PluginObject {
public:
    using PluginObject::PluginObject;
    int get(const std::string& w, std::string* value) override {
        if (w == "全体") *value = number(memInfo("MemTotal"));
        else if (w == "空き") *value = number(memInfo("MemAvailable"));
        else if (w == "使用率") {
            const double total = memInfo("MemTotal"), free = memInfo("MemAvailable");
            *value = number(total > 0 ? std::round((total - free) * 100 / total) : 0);
        } else if (w == "スワップ全体") *value = number(memInfo("SwapTotal"));
        else if (w == "スワップ空き") *value = number(memInfo("SwapFree"));
        else return VAKUSU_NOT_MINE;
        return VAKUSU_HANDLED;
    }
};

}  // namespace

const vakusu_plugin_class* infoCpuClass() { return pluginClass<InfoCpu>("InfoCPU"); }
const vakusu_plugin_class* infoMemoryClass() { return pluginClass<InfoMemory>("InfoMemory"); }

}  // namespace vakusu_extra
