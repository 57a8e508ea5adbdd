#pragma once

// Annotations for clang's thread-safety analysis (-Wthread-safety): which lock guards a member,
// and which functions take, release or need a lock. Other compilers ignore them.

#if defined(__clang__)
#define KESTROVA_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define KESTROVA_THREAD_ANNOTATION(attribute)
#endif

#define CAPABILITY(name) KESTROVA_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY KESTROVA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(lock) KESTROVA_THREAD_ANNOTATION(guarded_by(lock))
#define REQUIRES(...) KESTROVA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) KESTROVA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KESTROVA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) KESTROVA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
