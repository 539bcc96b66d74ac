// The engine that shows nothing.
#include "platform/web/webengine.h"

namespace {

// A table whose members accept every call and do nothing: starting and creating succeed, while
// render gives null and leaves the sizes unwritten, and getResetData answers false. No member is
// null, so a caller can call through the table without testing its entries.
const WebEngine kNone = {
    .systemInit = [](const WebPolicy*) { return true; },
    .create = [](int, int) { return true; },
    .setPartner = [](WebPartnerFn) {},
    .gotoUrl = [](const char*) {},
    .triggerAction = [](int) {},
    .mouseEvent = [](int, int, int) {},
    .wheelEvent = [](int, int, int) {},
    .keyEvent = [](int, int, int) {},
    .activate = [] {},
    .deactivate = [] {},
    .tick = [](int) {},
    .tickInactive = [](int) {},
    .render = [](int*, int*) -> const uint8_t* { return nullptr; },
    .authorize = [](const char*, const char*, const char*) {},
    .setSessionTicket = [](const char*, int) {},
    .destroy = [] {},
    .getResetData = [](WebDataFn, const char*) { return false; },
    .resetDataDestroy = [] {},
};

}  // namespace

const WebEngine& webEngineNone() { return kNone; }
