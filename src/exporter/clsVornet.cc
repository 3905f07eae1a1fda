// Placeholder: the builder is being written.
#include "exporter/clsVornet.h"
namespace vornet {
clsVornet::clsVornet() : m_aTags(1), m_oAttributes(std::make_unique<AttributeSet>()) {}
clsVornet::~clsVornet() = default;
}  // namespace vornet
