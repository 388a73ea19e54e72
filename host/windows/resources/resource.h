#pragma once
// Resource identifiers of the host executable, shared by the resource script and the code.
#define IDI_APP_ICON 101
