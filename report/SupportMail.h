#pragma once

// Where error reports go. The one place to change the support address.
#define VZ_SUPPORT_MAIL_ADDRESS L"support@vevud.example"
#define VZ_SUPPORT_MAIL_NAME L"VevuD Support"
