// The library that carries the compiled-in assets; the resources themselves are added by
// qt_add_resources and register themselves when the program starts.
namespace zorvathan {
int assetsLibraryAnchor = 0;
}  // namespace zorvathan
