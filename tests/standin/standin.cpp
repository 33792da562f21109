// The stand-in matrix interface (see standin.h).
#include "standin.h"

#include <csetjmp>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STANDIN_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define STANDIN_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define STANDIN_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define STANDIN_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif
#endif
#ifndef STANDIN_POISON
// Without AddressSanitizer the macros only evaluate their arguments to void, so callers need no
// conditional code and the variables passed still count as used.
#define STANDIN_POISON(address, size) ((void)(address), (void)(size))
#define STANDIN_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// Owns dims, block and byteBlock. The data and bytes pointers are views into those blocks and must
// not be freed themselves. Classes other than double and uint8 have neither block, only dimensions
// and flags.
struct mxArray_tag {
  StandinClass classId;
  bool isComplex;
  bool isSparse;
  int ndims;
  int* dims;           // exactly ndims values
  size_t numel;        // product of the dimensions
  size_t capacity;     // elements made: numel until mxSetM_700 shrinks the array
  double* block;       // guards, capacity doubles (double class only), guards
  double* data;        // block + kGuards, or null
  unsigned char* byteBlock;  // guards, numel bytes (uint8 class only), guards
  unsigned char* bytes;      // byteBlock + kGuardBytes, or null
};

namespace {

constexpr size_t kGuards = 8;                                // on each side of the data
constexpr std::uint64_t kGuardBits = 0x7FF4'0000'DEAD'BEEFu;  // a signalling NaN
constexpr size_t kGuardBytes = 64;                            // on each side of uint8 data
constexpr unsigned char kGuardByte = 0xA5;

// The header in front of every mxMalloc block: the list of the call's live
// blocks. Its size keeps the block aligned as malloc's own memory is.
struct alignas(16) BlockHeader {
  // Doubly linked, so mxFree can unlink a block from the middle of the list without walking it a
  // second time.
  BlockHeader* next;
  BlockHeader* previous;
};

// One instance serves the whole process. A non-null exit also means that a call is running, which
// raise and mxMalloc test. The error texts are fixed buffers, so recording an error allocates
// nothing and the text outlives the jump.
struct CallState {
  std::jmp_buf* exit = nullptr;  // set while standinCall runs
  char identifier[256] = {};
  char message[1024] = {};
  StandinObserver observer = nullptr;
  void* context = nullptr;
  int liveArrays = 0;
  BlockHeader* blocks = nullptr;  // the call's live mxMalloc blocks
  int reclaimed = 0;
};

CallState& state() {
  static CallState s;
  return s;
}

// Operations call this before their own checks and work, so the observer also sees an operation
// that then raises an error.
void observe(const char* operation, const mxArray* array) {
  CallState& s = state();
  if (s.observer != nullptr) s.observer(operation, array, s.context);
}

void fillGuards(double* first) {
  // The pattern is copied as bytes because passing a signalling NaN through a floating-point
  // register can change its bits on some targets.
  for (size_t i = 0; i < kGuards; ++i) std::memcpy(first + i, &kGuardBits, sizeof kGuardBits);
}

bool guardsIntact(const double* first) {
  for (size_t i = 0; i < kGuards; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, first + i, sizeof bits);
    // Compares bits, since a NaN is unequal even to itself when compared as a double.
    if (bits != kGuardBits) return false;
  }
  return true;
}

void poisonGuards(mxArray* a, bool poison) {
  if (a->byteBlock != nullptr) {
    unsigned char* before = a->byteBlock;
    unsigned char* after = a->byteBlock + kGuardBytes + a->numel;
    if (poison) {
      STANDIN_POISON(before, kGuardBytes);
      STANDIN_POISON(after, kGuardBytes);
    } else {
      STANDIN_UNPOISON(before, kGuardBytes);
      STANDIN_UNPOISON(after, kGuardBytes);
    }
  }
  if (a->block == nullptr) return;
  double* before = a->block;
  // Counts from capacity, not numel, so the trailing guard stays put when mxSetM_700 shrinks the
  // array. A 5 x 2 array cut to 3 rows has numel 6 but capacity 10, and its trailing guard still
  // starts at block[18].
  double* after = a->block + kGuards + a->capacity;
  if (poison) {
    STANDIN_POISON(before, kGuards * sizeof(double));
    STANDIN_POISON(after, kGuards * sizeof(double));
  } else {
    STANDIN_UNPOISON(before, kGuards * sizeof(double));
    STANDIN_UNPOISON(after, kGuards * sizeof(double));
  }
}

// Records the error, then leaves by longjmp, which runs no destructors: nothing between
// standinCall and this point may hold an object that needs one. Longer texts are truncated to the
// buffers.
[[noreturn]] void raise(const char* identifier, const char* message) {
  CallState& s = state();
  std::snprintf(s.identifier, sizeof s.identifier, "%s", identifier);
  std::snprintf(s.message, sizeof s.message, "%s", message);
  if (s.exit == nullptr) {
    std::fprintf(stderr, "stand-in: error outside standinCall: %s %s\n", identifier, message);
    std::abort();
  }
  std::longjmp(*s.exit, 1);
}

// Frees every live block (at the end of a call) and returns how many.
int reclaimBlocks() {
  CallState& s = state();
  int count = 0;
  while (s.blocks != nullptr) {
    BlockHeader* block = s.blocks;
    // The header is poisoned while the block is live, so it must be opened before next is read,
    // and next must be read before the block is freed.
    STANDIN_UNPOISON(block, sizeof(BlockHeader));
    s.blocks = block->next;
    std::free(block);
    ++count;
  }
  return count;
}

}  // namespace

extern "C" {

mxArray* standinCreateArray(StandinClass classId, bool isComplex, bool isSparse, int ndims,
                            const int dims[]) {
  if (ndims < 1) return nullptr;
  for (int i = 0; i < ndims; ++i)
    if (dims[i] < 0) return nullptr;
  // One dimension becomes two, then trailing ones go: {4} is kept as 4 x 1, {2, 3, 1} as 2 x 3,
  // while {2, 1, 4} keeps all three.
  int kept = ndims < 2 ? 2 : ndims;
  while (kept > 2 && dims[kept - 1] == 1) --kept;

  // Zeroed memory leaves block, data, byteBlock and bytes null for classes that do not set them;
  // poisonGuards and standinDestroyArray rely on that.
  auto* a = static_cast<mxArray*>(std::calloc(1, sizeof(mxArray)));
  if (a == nullptr) std::abort();
  a->classId = classId;
  a->isComplex = isComplex;
  a->isSparse = isSparse;
  a->ndims = kept;
  a->dims = static_cast<int*>(std::malloc(static_cast<size_t>(kept) * sizeof(int)));
  if (a->dims == nullptr) std::abort();
  // Starts at 1 for the product; a single zero dimension makes the array empty.
  a->numel = 1;
  for (int i = 0; i < kept; ++i) {
    a->dims[i] = i < ndims ? dims[i] : 1;
    a->numel *= static_cast<size_t>(a->dims[i]);
  }
  a->capacity = a->numel;
  if (classId == standinDouble) {
    // A 2 x 3 array takes 6 + 16 = 22 doubles: guards at 0 to 7, data at 8 to 13, guards at 14 to
    // 21. An empty array still gets its 16 guards, though its data pointer is null.
    a->block = static_cast<double*>(std::malloc((a->numel + 2 * kGuards) * sizeof(double)));
    if (a->block == nullptr) std::abort();
    fillGuards(a->block);
    for (size_t i = 0; i < a->numel; ++i) a->block[kGuards + i] = 0.0;
    fillGuards(a->block + kGuards + a->numel);
    a->data = a->numel > 0 ? a->block + kGuards : nullptr;
  } else if (classId == standinUint8) {
    a->byteBlock = static_cast<unsigned char*>(std::malloc(a->numel + 2 * kGuardBytes));
    if (a->byteBlock == nullptr) std::abort();
    std::memset(a->byteBlock, kGuardByte, kGuardBytes);
    std::memset(a->byteBlock + kGuardBytes, 0, a->numel);
    std::memset(a->byteBlock + kGuardBytes + a->numel, kGuardByte, kGuardBytes);
    a->bytes = a->numel > 0 ? a->byteBlock + kGuardBytes : nullptr;
  }
  // Comes last, because filling the guards after poisoning them would itself be reported.
  poisonGuards(a, true);
  ++state().liveArrays;
  return a;
}

mxArray* standinCreateDouble(int rows, int columns, const double values[]) {
  const int dims[2] = {rows, columns};
  // A negative size comes back as null. An empty array has a null data pointer, hence the element
  // check before the copy.
  mxArray* a = standinCreateArray(standinDouble, false, false, 2, dims);
  if (a != nullptr && values != nullptr && a->numel > 0)
    std::memcpy(a->data, values, a->numel * sizeof(double));
  return a;
}

void standinDestroyArray(mxArray* array) {
  if (array == nullptr) return;
  // Must precede the frees, since it finds the guards through the array's own pointers and sizes.
  poisonGuards(array, false);
  std::free(array->block);
  std::free(array->byteBlock);
  std::free(array->dims);
  std::free(array);
  --state().liveArrays;
}

double* standinData(mxArray* array) { return array->data; }
unsigned char* standinBytes(mxArray* array) { return array->bytes; }

int standinNumberOfDimensions(const mxArray* array) { return array->ndims; }
const int* standinDimensions(const mxArray* array) { return array->dims; }
size_t standinNumberOfElements(const mxArray* array) { return array->numel; }

bool standinGuardsIntact(const mxArray* array) {
  // The cast only satisfies poisonGuards, which changes the sanitizer's marking of the guards and
  // no field of the array.
  auto* a = const_cast<mxArray*>(array);
  // Opens the guards so that the scan below is not reported as a bad access; they are closed again
  // before returning.
  poisonGuards(a, false);
  bool intact = true;
  if (a->block != nullptr)
    intact = guardsIntact(a->block) && guardsIntact(a->block + kGuards + a->capacity);
  if (a->byteBlock != nullptr)
    for (size_t i = 0; i < kGuardBytes; ++i)
      if (a->byteBlock[i] != kGuardByte || a->byteBlock[kGuardBytes + a->numel + i] != kGuardByte)
        intact = false;
  poisonGuards(a, true);
  return intact;
}

int standinLiveArrays(void) { return state().liveArrays; }

bool standinCall(StandinMexFunction function, int outputCount, mxArray* outputs[],
                 int inputCount, const mxArray* inputs[]) {
  CallState& s = state();
  // Clears the previous call's error, so both texts are empty after a call that returns normally.
  s.identifier[0] = '\0';
  s.message[0] = '\0';
  std::jmp_buf exit;
  // volatile: read after the longjmp back into this frame.
  volatile bool returned = false;
  // The jump buffer lives in this frame, so the pointer to it is valid only until standinCall
  // returns.
  s.exit = &exit;
  // setjmp gives 0 on the first pass and 1 when raise jumps back. The second time the body is
  // skipped and returned stays false.
  if (setjmp(exit) == 0) {
    function(outputCount, outputs, inputCount, inputs);
    returned = true;
  }
  // Reached after a return and after an error alike. From here an error aborts instead of jumping
  // into a frame that has ended.
  s.exit = nullptr;
  // Memory from mxMalloc is gone after this, so a function must not leave pointers to it for the
  // test to read.
  s.reclaimed = reclaimBlocks();
  return returned;
}

int standinReclaimedBlocks(void) { return state().reclaimed; }

// Points into the shared record, so the text changes with the next call; copy it to keep it.
const char* standinErrorIdentifier(void) { return state().identifier; }
const char* standinErrorMessage(void) { return state().message; }

void standinSetObserver(StandinObserver observer, void* context) {
  state().observer = observer;
  state().context = context;
}

// --- the matrix interface ---------------------------------------------------

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  observe("mexErrMsgIdAndTxt", nullptr);
  // As large as the record's message buffer, so the copy in raise cuts nothing further.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  raise(identifier, message);
}

const int* mxGetDimensions_700(const mxArray* array) {
  observe("mxGetDimensions_700", array);
  // This is the array's own storage: a later mxSetM_700 shows through the pointer, which ends with
  // the array.
  return array->dims;
}

int mxGetNumberOfDimensions_700(const mxArray* array) {
  observe("mxGetNumberOfDimensions_700", array);
  return array->ndims;
}

mxArray* mxCreateDoubleMatrix_700(int rows, int columns, mxComplexity complexity) {
  observe("mxCreateDoubleMatrix_700", nullptr);
  // standinCreateArray would answer a negative size with null; raising first means the caller gets
  // a real array or no return at all.
  if (rows < 0 || columns < 0) raise("standin:negativeDimension", "negative dimension");
  const int dims[2] = {rows, columns};
  mxArray* a = standinCreateArray(standinDouble, complexity == mxCOMPLEX, false, 2, dims);
  // The new array is not on the call's block list, so it survives the end of the call, even after
  // an error, until standinDestroyArray frees it.
  observe("mxCreateDoubleMatrix_700:result", a);
  return a;
}

double* mxGetPr(const mxArray* array) {
  observe("mxGetPr", array);
  return array->data;
}

bool mxIsDouble(const mxArray* array) {
  observe("mxIsDouble", array);
  return array->classId == standinDouble;
}

bool mxIsUint8(const mxArray* array) {
  observe("mxIsUint8", array);
  return array->classId == standinUint8;
}

void* mxGetData(const mxArray* array) {
  observe("mxGetData", array);
  // At most one of the two pointers is set, depending on the class; with neither, the result is
  // null.
  if (array->data != nullptr) return array->data;
  return array->bytes;
}

void mxSetM_700(mxArray* array, int rows) {
  observe("mxSetM_700", array);
  if (rows < 0) raise("standin:negativeDimension", "negative dimension");
  if (array->ndims != 2) raise("standin:notMatrix", "mxSetM_700 of an array of more than two dimensions");
  // Both factors are widened before multiplying, so the product is not computed in int.
  const size_t numel = static_cast<size_t>(rows) * static_cast<size_t>(array->dims[1]);
  // A larger array would need new data (mxSetPr), which no gateway does.
  if (numel > array->capacity)
    raise("standin:grow", "mxSetM_700 beyond the elements the array was made with");
  // Only the dimension changes; no element moves. Storage runs column by column, so cutting 5 x 2
  // to 3 rows makes the second column start at data[3] instead of data[5].
  array->dims[0] = rows;
  array->numel = numel;
  if (numel == 0) array->data = nullptr;
}

bool mxIsComplex(const mxArray* array) {
  observe("mxIsComplex", array);
  return array->isComplex;
}

bool mxIsSparse(const mxArray* array) {
  observe("mxIsSparse", array);
  return array->isSparse;
}

size_t mxGetNumberOfElements(const mxArray* array) {
  observe("mxGetNumberOfElements", array);
  return array->numel;
}

void* mxMalloc(size_t size) {
  observe("mxMalloc", nullptr);
  CallState& s = state();
  if (s.exit == nullptr) {
    std::fprintf(stderr, "stand-in: mxMalloc outside standinCall\n");
    std::abort();
  }
  if (size == 0) raise("standin:zeroSize", "mxMalloc of 0 bytes");
  // Keeps the sum of header and size from wrapping round to a small allocation.
  if (size > SIZE_MAX - sizeof(BlockHeader)) raise("standin:outOfMemory", "mxMalloc too large");
  auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (block == nullptr) raise("standin:outOfMemory", "mxMalloc could not allocate");
  block->next = s.blocks;
  block->previous = nullptr;
  if (s.blocks != nullptr) {
    // The old head's header is poisoned, so it is opened just long enough to set its back link.
    STANDIN_UNPOISON(s.blocks, sizeof(BlockHeader));
    s.blocks->previous = block;
    STANDIN_POISON(s.blocks, sizeof(BlockHeader));
  }
  s.blocks = block;
  // The header is the stand-in's: any access by the caller is reported.
  STANDIN_POISON(block, sizeof(BlockHeader));
  // The caller's memory starts right behind the header; mxFree recognises a block by this same
  // address.
  return block + 1;
}

void mxFree(void* pointer) {
  observe("mxFree", nullptr);
  CallState& s = state();
  // Searches the list by address and never reads through the caller's pointer, so a null or
  // foreign pointer simply matches nothing and ends in the badFree error.
  BlockHeader* block = s.blocks;
  while (block != nullptr && block + 1 != pointer) {
    STANDIN_UNPOISON(block, sizeof(BlockHeader));
    // The link is read while the header is open, before it is poisoned again.
    BlockHeader* next = block->next;
    STANDIN_POISON(block, sizeof(BlockHeader));
    block = next;
  }
  if (block == nullptr) raise("standin:badFree", "mxFree of memory that mxMalloc did not give");
  STANDIN_UNPOISON(block, sizeof(BlockHeader));
  // Both neighbours are noted and opened before unlinking, since each may have a link rewritten;
  // either is null at an end of the list.
  BlockHeader* neighbours[2] = {block->previous, block->next};
  for (BlockHeader* neighbour : neighbours)
    if (neighbour != nullptr) STANDIN_UNPOISON(neighbour, sizeof(BlockHeader));
  // A block without a previous one is the head, so the list itself must then move on to the next
  // block.
  if (block->previous != nullptr) block->previous->next = block->next;
  else s.blocks = block->next;
  if (block->next != nullptr) block->next->previous = block->previous;
  for (BlockHeader* neighbour : neighbours)
    if (neighbour != nullptr) STANDIN_POISON(neighbour, sizeof(BlockHeader));
  std::free(block);
}

}  // extern "C"
