// The last error reported and how errors are handled (エラー処理): VKS::errors().
#pragma once
#include <QString>

namespace vks {

struct LastErrorRecord {
    QString message;
    int number = 0;
    int mode = 0;      // 0 box with Cancel, 1 handler or drop, 2 box without Cancel, 3 handler running
    QString handler;
    QString word;
};

}  // namespace vks
