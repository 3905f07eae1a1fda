// VORNET_API marks what the vornet libraries export. Their builds hide every
// other symbol (CXX_VISIBILITY_PRESET hidden), so that a shared library
// offers its public classes and functions and none of its own parts nor the
// standard library's instantiations. A class marked with it exports its
// members, its vtable and its typeinfo, which a consumer's catch of an error
// type thrown by the library needs. Windows builds are static: nothing to mark.
#ifndef VORNET_VORNET_EXPORT_H_
#define VORNET_VORNET_EXPORT_H_

#if defined(_WIN32)
#define VORNET_API
#else
#define VORNET_API __attribute__((visibility("default")))
#endif

#endif  // VORNET_VORNET_EXPORT_H_
