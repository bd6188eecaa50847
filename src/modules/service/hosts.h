#pragma once
// The platform's chat page, online-status picture service and routing service
// that the customer-service codes link to. The templates carry the built-in
// hosts; a configured host takes their place before anything else is filled in,
// so a value typed by the user is never touched by it.
#include "core/settings.h"
#include "engine/module.h"

namespace lanqi {

namespace keys {
inline constexpr SettingKey WangwangChatHost{"service/chatHost", u"https://www.taobao.com"};
inline constexpr SettingKey WangwangStatusHost{"service/statusHost", u"https://amos.alicdn.com"};
inline constexpr SettingKey WangwangRoutingHost{"service/routingHost", u"https://amos.alicdn.com"};
} // namespace keys

// The steps that put the configured hosts into a template, each matched with
// its path so that two services on one host stay apart; none while every host
// is the built-in one.
QList<Step> hostSteps();

} // namespace lanqi
