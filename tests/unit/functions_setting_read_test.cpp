// 設定 as a function: values that scripts cannot store themselves yet (the
// program's own settings, registry values) read back through the user's store.
#include <gtest/gtest.h>

#include "engine/vks.h"
#include "platform/app_settings.h"
#include "platform/registry_store.h"
#include "test_support_home.h"

namespace vks {
namespace {

TEST(SettingFunction, ReadsOwnSettingsAndRegistryValues) {
    test::PrivateHome home;
    ASSERT_TRUE(setAppSetting(QStringLiteral("窓"), QStringLiteral("幅"), QStringLiteral("640")));
    ASSERT_TRUE(RegistryStore().writeText(RegistryRoot::CurrentUser, QStringLiteral("Software\\Test"),
                                          QStringLiteral("Value"), QStringLiteral("1")));
    VKS e;
    struct Case {
        const char16_t* expression;
        const char16_t* value;
    } cases[] = {
        {u"設定（「窓」の「幅」，「0」）", u"640"},
        {u"設定（「窓」の「高さ」，「480」）", u"480"},
        {u"設定（「ない窓」の「幅」）", u""},
        {u"設定（レジストリの「HKEY_CURRENT_USER\\Software\\Test\\Value」，「なし」）", u"1"},
        {u"設定（レジストリの「HKEY_CURRENT_USER\\Software\\Test\\Other」，「なし」）", u"なし"},
        // The program's own settings are registry values as well.
        {u"設定（レジストリの「HKEY_CURRENT_USER\\Software\\VKScript\\AppSettings\\窓\\幅」）", u"640"},
    };
    for (const Case& c : cases) {
        const QString expression = QString::fromUtf16(c.expression);
        EXPECT_EQ(e.evalArg(expression), QString::fromUtf16(c.value)) << expression.toStdString();
    }
}

}  // namespace
}  // namespace vks
