/*
 * Maps errno values to fixed Japanese sentences for error reports. Related codes share one
 * sentence, and any value not listed gets a generic sentence that carries its number.
 */
#include "platform/system_errors.h"

#include <cerrno>

namespace vks {

QString errnoDescription(int errnoValue) {
    switch (errnoValue) {
    case EACCES:
    case EPERM: return QStringLiteral("アクセスが拒否されました。");
    case ENOENT: return QStringLiteral("指定されたファイルが見つかりません。");
    case ENOTDIR: return QStringLiteral("指定されたパスが見つかりません。");
    case EEXIST: return QStringLiteral("既に同じ名前のファイルがあります。");
    case ENOTEMPTY: return QStringLiteral("フォルダが空ではありません。");
    case EISDIR: return QStringLiteral("フォルダに対してこの操作はできません。");
    case EROFS: return QStringLiteral("メディアは書き込み禁止になっています。");
    case ENOSPC:
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, so it joins the disk-full case only where <cerrno>
    // provides it.
    case EDQUOT:
#endif
        return QStringLiteral("ディスクに十分な空き領域がありません。");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます。");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます。");
    case EINVAL: return QStringLiteral("ファイル名、フォルダ名、またはボリューム ラベルの構文が間違っています。");
    case EXDEV: return QStringLiteral("別のディスク ドライブにファイルを移動できません。");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("別のプロセスが使用中のため、ファイルにアクセスできません。");
    case ELOOP: return QStringLiteral("シンボリック リンクの参照が多すぎます。");
    case ENOEXEC: return QStringLiteral("有効なアプリケーションではありません。");
    case EIO: return QStringLiteral("I/O デバイス エラーが発生しました。");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます。");
    case ENOMEM: return QStringLiteral("メモリが不足しています。");
    // Every other value, including 0 and negatives, lands here, and arg puts the decimal number
    // inside the parentheses, so 9999 gives a sentence ending in （9999）。.
    default: return QStringLiteral("システム エラーが発生しました（%1）。").arg(errnoValue);
    }
}

}  // namespace vks
