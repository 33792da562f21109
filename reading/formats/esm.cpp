// Placeholder until the esm parser lands.
#include "formats.h"

namespace kavrimo::reading {

void readEsm(const Reader& reader, const Lines&, std::vector<Channel>&) {
  reader.fail("kavrimo:readFormat", "'%s': this format is not read yet", reader.name());
}

}  // namespace kavrimo::reading
