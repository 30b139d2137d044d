/*
 * Offers one range of an open file as a GIO input stream, read piece by piece as the consumer
 * asks. Creating the stream hands it the descriptor and sets the bounds; each read then moves the
 * position forward until it meets the end. The descriptor is released on close, or at the latest
 * when the object is finalised.
 */
#include "ui/gtk/FileRangeInputStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qm::gtk {

namespace {

// What one stream reads: the file and the part of the range still to come.
struct RangeState {
    UniqueFd file;
    // The offset of the next byte to read and the offset just past the last one, both counted from
    // the start of the file.
    std::uint64_t next = 0;
    std::uint64_t end = 0;
};

struct QmFileRangeStream {
    GInputStream parent;
    // Held by pointer because GObject allocates the instance as plain memory and runs no C++
    // constructors or destructors on it.
    RangeState* state;
};

struct QmFileRangeStreamClass {
    GInputStreamClass parent;
};

G_DEFINE_TYPE(QmFileRangeStream, qm_file_range_stream, G_TYPE_INPUT_STREAM)

RangeState& stateOf(GInputStream* stream) {
    return *reinterpret_cast<QmFileRangeStream*>(stream)->state;
}

gssize readPiece(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                 GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) {
        return -1;
    }
    RangeState& state = stateOf(stream);
    auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, state.end - state.next));
    // Zero tells GIO that the stream has ended. Past this point something is still owed, so a zero
    // from pread means the file itself ran out.
    if (wanted == 0) {
        return 0;
    }
    while (true) {
        // pread takes its own offset, so the descriptor's shared file position is neither used nor
        // moved.
        ssize_t got = ::pread(state.file.get(), buffer, wanted, static_cast<off_t>(state.next));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // Saved at once, since the calls that build the error may change errno.
            int cause = errno;
            g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(cause), g_strerror(cause));
            return -1;
        }
        if (got == 0) {
            // Ending quietly would hand the page a short body under the promised length.
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT,
                                "The file is shorter than when it was opened");
            return -1;
        }
        // Fewer bytes than wanted is no error; the next read goes on from here.
        state.next += static_cast<std::uint64_t>(got);
        return got;
    }
}

gboolean closeFile(GInputStream* stream, GCancellable*, GError**) {
    stateOf(stream).file = UniqueFd();
    return TRUE;
}

void finalizeStream(GObject* object) {
    auto* self = reinterpret_cast<QmFileRangeStream*>(object);
    delete self->state;
    self->state = nullptr;
    // The parent's finalizer must run last, as it releases the instance's own GObject parts.
    G_OBJECT_CLASS(qm_file_range_stream_parent_class)->finalize(object);
}

void qm_file_range_stream_class_init(QmFileRangeStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalizeStream;
    G_INPUT_STREAM_CLASS(klass)->read_fn = readPiece;
    G_INPUT_STREAM_CLASS(klass)->close_fn = closeFile;
}

void qm_file_range_stream_init(QmFileRangeStream* self) {
    self->state = new RangeState();
}

}  // namespace

GObjectRef<GInputStream> FileRangeInputStream::create(UniqueFd file, std::uint64_t offset,
                                                      std::uint64_t length) {
    auto stream = GObjectRef<GInputStream>::adopt(
        G_INPUT_STREAM(g_object_new(qm_file_range_stream_get_type(), nullptr)));
    RangeState& state = stateOf(stream.get());
    state.file = std::move(file);
    state.next = offset;
    state.end = offset + length;
    return stream;
}

}  // namespace qm::gtk
