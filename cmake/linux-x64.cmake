# Build for Linux on x86-64 with Debian's g++ for that target (the native
# compiler on an x86-64 host, g++-x86-64-linux-gnu on others).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
