// Placeholder until the smc parser lands.
#include "formats.h"

namespace kavrimo::reading {

void readSmc(const Reader& reader, const Lines&, std::vector<Channel>&) {
  reader.fail("kavrimo:readFormat", "'%s': this format is not read yet", reader.name());
}

}  // namespace kavrimo::reading
