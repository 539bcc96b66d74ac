// The wrapper's side of the engine's interfaces: the memory stream that every mesh is cooked
// into (one growing buffer shared by all instances), the file stream, the allocator handed to
// the engine and the engine's message sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/physics/pxworld.h"

inline constexpr uint32_t kNwSharedStreamInitial = 1024;

// The process-wide buffer of every NwSharedStream: its block, its capacity and how far stores
// (or the data it was made from) reach. Reads stop at that end.
struct NwSharedStreamBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
};
NwSharedStreamBuffer& nwSharedStreamBuffer();

class NwSharedStream : public PxStream {
public:
    NwSharedStream();                                  // the buffer made when there is none
    NwSharedStream(uint32_t size, const void* bytes);  // a fresh buffer holding a copy
    ~NwSharedStream() override = default;              // the buffer stays

    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    void readBuffer(void* dest, uint32_t size) override;
    PxStream& storeByte(uint8_t b) override;
    PxStream& storeWord(uint16_t w) override;
    PxStream& storeDword(uint32_t d) override;
    PxStream& storeFloat(float f) override;
    PxStream& storeDouble(double f) override;
    PxStream& storeBuffer(const void* src, uint32_t size) override;
    bool readFailed() const override { return failed_; }
    bool valid() const { return cursor_ != nullptr; }

    void rewind();
    uint32_t bytesWritten() const;
    uint8_t* bufferStart() const;
    static void freeBuffer();

private:
    bool take(void* dest, uint32_t size);
    uint8_t* cursor_ = nullptr;
    bool failed_ = false;
};

class NwStream : public PxStream {
public:
    NwStream(const char* path, bool load);
    ~NwStream() override;
    NwStream(const NwStream&) = delete;
    NwStream& operator=(const NwStream&) = delete;

    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    void readBuffer(void* dest, uint32_t size) override;
    PxStream& storeByte(uint8_t b) override;
    PxStream& storeWord(uint16_t w) override;
    PxStream& storeDword(uint32_t d) override;
    PxStream& storeFloat(float f) override;
    PxStream& storeDouble(double f) override;
    PxStream& storeBuffer(const void* src, uint32_t size) override;
    bool readFailed() const override { return failed_; }
    bool valid() const { return file_ != nullptr; }

private:
    void take(void* dest, size_t size);
    FILE* file_ = nullptr;
    bool failed_ = false;
};

// The engine's heap: the C runtime's, debug information ignored.
class MyAllocator {
public:
    void* mallocDebug(size_t size, const char* file, int line) { (void)file, (void)line; return malloc(size); }
    void* malloc(size_t size);
    void* realloc(void* block, size_t size);
    void free(void* block);
    void check() {}
    const char* name() const { return name_; }
    // Hands the C runtime's heap to the engine.
    void install();

private:
    int word_ = 0;
    const char* name_ = "NxHeap";
};

// The engine's messages: errors counted per call site and printed, assertion violations fatal,
// prints to the console.
class NwOutputStream {
public:
    void reportError(int code, const char* message, const char* file, int line);
    [[noreturn]] void reportAssertViolation(const char* message, const char* file, int line);
    void print(const char* message);
};
NwOutputStream& nwOutputStream();
