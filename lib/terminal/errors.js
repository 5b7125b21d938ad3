'use strict';
// The errors the terminal half throws, made as the native module makes them:
// a plain Error (or TypeError, RangeError) whose own `code` is the name of
// the status that refused the call, and operating-system failures shown as
// "<the C library's description> (os error <number>)".
const os = require('node:os');
const util = require('node:util');

function bindingError(Kind, code, message) {
  const error = new Kind(message);
  error.code = code;
  return error;
}

const genericFailure = (message) => bindingError(Error, 'GenericFailure', message);

// glibc's wording, which the native build shows, for the failures a terminal,
// a file open, a write or a child process can bring. libuv words its own
// messages differently ("i/o error"), so they serve only where this table
// has no entry or the platform is not Linux.
const GLIBC_TEXT = {
  EPERM: 'Operation not permitted',
  ENOENT: 'No such file or directory',
  EINTR: 'Interrupted system call',
  EIO: 'Input/output error',
  ENXIO: 'No such device or address',
  E2BIG: 'Argument list too long',
  ENOEXEC: 'Exec format error',
  EBADF: 'Bad file descriptor',
  ECHILD: 'No child processes',
  EAGAIN: 'Resource temporarily unavailable',
  ENOMEM: 'Cannot allocate memory',
  EACCES: 'Permission denied',
  EFAULT: 'Bad address',
  EBUSY: 'Device or resource busy',
  ENODEV: 'No such device',
  ENOTDIR: 'Not a directory',
  EISDIR: 'Is a directory',
  EINVAL: 'Invalid argument',
  ENFILE: 'Too many open files in system',
  EMFILE: 'Too many open files',
  ENOTTY: 'Inappropriate ioctl for device',
  ETXTBSY: 'Text file busy',
  EFBIG: 'File too large',
  ENOSPC: 'No space left on device',
  ESPIPE: 'Illegal seek',
  EROFS: 'Read-only file system',
  EPIPE: 'Broken pipe',
  ERANGE: 'Numerical result out of range',
  ENAMETOOLONG: 'File name too long',
  ENOSYS: 'Function not implemented',
  ELOOP: 'Too many levels of symbolic links',
  EOPNOTSUPP: 'Operation not supported',
  ECONNRESET: 'Connection reset by peer',
  ENOBUFS: 'No buffer space available',
  ETIMEDOUT: 'Connection timed out',
  EDQUOT: 'Disk quota exceeded',
};

const ON_LINUX = process.platform === 'linux';

// An operating-system failure as it travels to the caller's edge: the errno
// name and number, or a fixed message of its own.
class OsError {
  constructor(name, number, message = null) {
    this.name = name;
    this.number = number;
    this.message = message;
  }

  displayText() {
    if (this.message !== null) return this.message;
    return `${describe(this.name, this.number)} (os error ${this.number})`;
  }
}

function describe(name, number) {
  if (ON_LINUX && Object.hasOwn(GLIBC_TEXT, name)) return GLIBC_TEXT[name];
  for (const [known, text] of util.getSystemErrorMap().values()) {
    if (known === name) return text[0].toUpperCase() + text.slice(1);
  }
  return `Unknown error ${number}`;
}

// From the error Node throws for a failed system call (fs, child_process).
function osErrorOf(error) {
  const name = typeof error?.code === 'string' ? error.code : 'EIO';
  return osErrorNamed(name, error?.errno);
}

// From an errno name, or a libuv status (the negated errno on POSIX).
function osErrorNamed(name, uvStatus) {
  const number = os.constants.errno[name] ?? (typeof uvStatus === 'number' ? -uvStatus : 0);
  return new OsError(name, number);
}

function osErrorOfStatus(uvStatus) {
  const name = util.getSystemErrorMap().get(uvStatus)?.[0] ?? 'EIO';
  return osErrorNamed(name, uvStatus);
}

module.exports = { bindingError, genericFailure, OsError, osErrorOf, osErrorNamed, osErrorOfStatus };
