// The prefixed include forms, and the version as numbers and as text.
#include <vornet/vornet.h>
#include <vornet/vornet_version.h>

static_assert(VORNET_VERSION_NUMBER ==
              vornet::kVersionMajor * 10000 + vornet::kVersionMinor * 100 + vornet::kVersionPatch);

const char* VersionText() { return VORNET_VERSION_STRING; }
