#pragma once

// Commands the wizard buttons and the toolbar send to their page.
enum : unsigned {
  ID_REFRESH_VOLUMES = 158,
  ID_WIZARD_HOMEPAGE = 7001,
  ID_WIZARD_BACK = 7002,
  ID_WIZARD_NEXT = 7003,
  ID_WIZARD_HELP = 7004,
};
