// The base protocol: messages framed by a header of "Name: value" lines,
// one of them Content-Length, and an empty line, each line ended by "\r\n".
// The reader takes bytes as they come and gives back whole messages; a
// header it cannot read is reported and skipped up to the next header that
// starts with Content-Length, after the bad header's own lines, so one bad
// frame costs only itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp
{

struct Frame {
    bool ok = true;   // false: a fault in the framing, body empty
    std::string body; // the content, or what was wrong
    bool large = false; // the fault: a body above the limit, skipped unread
};

class FrameReader
{
  public:
    // Frames larger than this, by default, are skipped unread, as a fault.
    static constexpr long MAXBODY = 1L << 30;
    // A header longer than this is a fault.
    static constexpr size_t MAXHEADER = 4096;

    explicit FrameReader(long maxbody = MAXBODY) : maxbody(maxbody) {}
    void limit(long bytes) { maxbody = bytes; }
    // The bytes held for frames not yet complete.
    size_t buffered() const { return buf.size() - pos; }

    // Takes the next bytes of the stream; appends each message (or fault)
    // completed by them to out.  A frame that memory cannot be found for is
    // dropped and counted; when the bytes themselves cannot be held, it
    // raises std::bad_alloc with nothing changed.
    void feed(std::string_view bytes, std::vector<Frame> &out);
    // Drops what is held (when it was part of a frame, counting that frame
    // dropped) and looks for the next header, as after a fault.
    void lose() noexcept;
    // The frames dropped since the last call.
    long takedropped() noexcept;
    // The stream has ended: a frame left unfinished is a fault.
    void finish(std::vector<Frame> &out);

  private:
    bool step(std::vector<Frame> &out); // one frame from buf; false: need more
    void resync();                      // drop up to the next Content-Length
    long maxbody;
    std::string buf;
    size_t pos = 0;    // bytes of buf already taken
    long skip = 0;     // bytes of an oversized body still to drop
    long length = -1;  // the body length of the header read, -1 for none yet
    bool lost = false; // after a fault: looking for the next header
    long dropped = 0;  // frames dropped for want of memory
};

} // namespace lsp
