// Placeholder until the cwb parser lands.
#include "formats.h"

namespace kavrimo::reading {

void readCwb(const Reader& reader, const Lines&, std::vector<Channel>&) {
  reader.fail("kavrimo:readFormat", "'%s': this format is not read yet", reader.name());
}

}  // namespace kavrimo::reading
