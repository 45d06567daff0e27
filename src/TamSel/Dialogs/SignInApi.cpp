/*
 * Binds the four sign-in operations to API's functions, the default that SignInEnvironment starts
 * with.
 */
#include "SignInEnvironment.h"

SignInApi SignInApi::service()
{
    return {
        .loginByPhone = &API::LoginByPhone,
        .loginByPhoneAndCompanyName = &API::LoginByPhoneAndCompanyName,
        .loginByWechat = &API::LoginByWechat,
        .loginByWechatStep2 = &API::LoginByWechatStep2,
    };
}
