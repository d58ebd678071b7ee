// Placeholder so the front-end library has a source until its first window lands.
namespace payrun::front {}
