# The IP row's text reader resolves host names: the program answers them itself (resolverstub.h),
# so that fuzzing never reaches the machine's resolver or the network behind it.
target_link_options(fuzz_${name} PRIVATE LINKER:--wrap=getaddrinfo LINKER:--wrap=freeaddrinfo)
