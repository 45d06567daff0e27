#include "AppUserModelRegistration.h"
#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using Platform::Win32::toWide;

class Win32AppUserModelTest : public ::testing::Test {
protected:
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, key().c_str()); }

    std::wstring key() const { return L"Software\\Classes\\AppUserModelId\\" + toWide(m_id); }

    // The value's text, or nothing when it is absent or not a REG_SZ.
    std::optional<std::wstring> value(const wchar_t *name) const
    {
        wchar_t data[1024] = {};
        DWORD size = sizeof(data);
        DWORD type = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, key().c_str(), name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        return std::wstring(data);
    }

    const std::string m_id =
        "cn.vrak.tamsel.test." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
};

TEST_F(Win32AppUserModelTest, RegistersTheSendersNameAndIconForTheCurrentUser)
{
    const std::string icon = "C:\\Users\\测试 用户\\AppData\\Local\\CorvaneTamSel\\tamsel.ico";
    ASSERT_TRUE(Platform::registerAppUserModelId(m_id, "岚锐泊川打印客户端", icon));
    EXPECT_EQ(value(L"DisplayName"), std::optional<std::wstring>(L"岚锐泊川打印客户端"));
    EXPECT_EQ(value(L"IconUri"), std::optional<std::wstring>(toWide(icon)));

    // A later start without an icon file leaves no stale icon behind.
    ASSERT_TRUE(Platform::registerAppUserModelId(m_id, "岚锐泊川打印客户端", ""));
    EXPECT_EQ(value(L"DisplayName"), std::optional<std::wstring>(L"岚锐泊川打印客户端"));
    EXPECT_EQ(value(L"IconUri"), std::nullopt);
}

TEST_F(Win32AppUserModelTest, AnIdThatWouldNameAnotherKeyIsRefused)
{
    EXPECT_FALSE(Platform::registerAppUserModelId("..\\Other", "x", ""));
    EXPECT_FALSE(Platform::registerAppUserModelId("", "x", ""));
}

} // namespace
