// Fatal reports shared by all container kinds.
#include "core/nr_container.h"

#include "core/nr_fatal.h"

const char* const kContainerModule = "nr_core";
const char* const kContainerIndexFatalText = "Vector<%s>[%d]\r\nmax_index = %d";

void ContainerIndexFatal(const char* typeName, int32_t index, int32_t count) {
    Fatal(kContainerIndexFatalText, typeName, static_cast<int>(index),
          static_cast<int>(count - 1));
}

void ContainerUnsupported(int line) {
    InternalFatal(kContainerModule, line);
}
