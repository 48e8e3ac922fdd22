"""FAT images as users meet them: made by mkfs.vfat, filled by mtools, and
mounted read-write by one of two drivers. `FuseFat` is the FUSE driver
fusefat; `KernelFat` is the kernel's own FAT driver (the one a USB stick
meets), run by libguestfs in an appliance, since this machine's kernel has no
vfat. The image is read back with mtools once it is unmounted."""

import glob
import os
import shutil
import subprocess
import tempfile
import time

IN_CI = bool(os.environ.get("CI"))
# mkfs.vfat lives in sbin, which a user's PATH may lack.
TOOL_PATH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")
# The appliance's first start builds it (a minute or more); later ones take
# about 20 s.
KERNEL_MOUNT_TIMEOUT = 600
# Where the appliance is kept between runs, so that it is built once.
APPLIANCE_CACHE = os.environ.get("CONFIGQX_GUESTFS_CACHE") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "configqx-guestfs")


def missing(*tools):
    """Why the tools cannot be used, or None."""
    for tool in tools:
        if shutil.which(tool, path=TOOL_PATH) is None:
            return f"{tool} is not installed (scripts/install-deps installs it)"
    return None


def make_image(path, kib, files=None, folders=()):
    """A fresh FAT image of `kib` KiB (1440: a 1.44 MB floppy, whose root
    directory holds 224 entries), with `folders` and `files` (name: bytes)
    put there by mtools, which gives them their proper 8.3 names."""
    subprocess.run([shutil.which("mkfs.vfat", path=TOOL_PATH), "-C", path, str(kib)],
                   check=True, capture_output=True)
    for folder in folders:
        mtools("mmd", "-i", path, "::" + folder)
    if files:
        with tempfile.TemporaryDirectory() as source:
            for name, data in files.items():
                local = os.path.join(source, name.replace("/", "_"))
                with open(local, "wb") as f:
                    f.write(data)
                mtools("mcopy", "-i", path, local, "::" + name)


def mtools(*command):
    """An mtools command; its output as bytes."""
    return subprocess.run(command, check=True, capture_output=True, env=MTOOLS_ENV).stdout


def dos_names(image, folder=""):
    """The directory of `folder` on the image as DOS sees it: (8.3 name, long
    name or "") for each file, from mdir."""
    names = []
    for line in mtools("mdir", "-i", image, "::" + folder).decode("ascii").splitlines():
        parts = line.split()
        # "QXS      BAT        11 2026-12-25   4:55  [long name]"; a name
        # without extension has one part fewer before the size.
        if len(parts) < 4 or not any(p[:1].isdigit() for p in parts[1:3]):
            continue
        if parts[0] in (".", "..") or line.startswith(" ") or "<DIR>" in parts:
            continue
        if parts[1].isdigit():
            short, rest = parts[0], parts[4:]
        else:
            short, rest = parts[0] + "." + parts[1], parts[5:]
        names.append((short, " ".join(rest)))
    return sorted(names)


class FuseFat:
    """An image mounted by fusefat, in a folder of its own; unmounted (and
    all of it removed) on leaving."""

    def __init__(self, kib=8192, files=None):
        self.root = tempfile.mkdtemp(prefix="configqx-fat-")
        self.image = os.path.join(self.root, "dos.img")
        self.dir = os.path.join(self.root, "mnt")
        self.kib, self.files = kib, files
        self.mounted = False

    def mount(self):
        """None once mounted, else the reason why not."""
        reason = missing("mkfs.vfat", "fusefat", "fusermount", "mcopy")
        if reason:
            return reason
        if not os.path.exists("/dev/fuse"):
            return "no /dev/fuse on this machine"
        os.mkdir(self.dir)
        make_image(self.image, self.kib, self.files)
        return self._attach("rw+")

    def remount_read_only(self):
        """The volume as a write-protected disk, with what was written on it;
        None once mounted so, else the reason why not."""
        self._detach()
        return None if self.mounted else self._attach("ro")

    def _attach(self, mode):
        mounted = subprocess.run(["fusefat", "-o", mode, self.image, self.dir],
                                 capture_output=True, text=True)
        deadline = time.monotonic() + 5
        while not os.path.ismount(self.dir) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.ismount(self.dir):
            return "fusefat could not mount the image: " + (mounted.stderr.strip() or "no reason")
        self.mounted = True
        return None

    def _detach(self):
        for _ in range(50):
            if not self.mounted:
                break
            subprocess.run(["fusermount", "-u", self.dir], capture_output=True)
            self.mounted = os.path.ismount(self.dir)
            if self.mounted:
                time.sleep(0.1)

    def detach(self):
        """Unmounts, so that the image can be read."""
        self._detach()
        if self.mounted:
            raise AssertionError("fusefat did not let go of the image")

    def unmount(self):
        self._detach()
        if not self.mounted:
            shutil.rmtree(self.root, ignore_errors=True)


class KernelFat:
    """Images mounted by the kernel's FAT driver through guestmount: the
    first is the root of the mount, each further one a folder of the first
    (made there by mtools). One appliance for them all, since each start
    takes about 20 s."""

    def __init__(self, images):
        """`images`: (name, KiB, files) for each; the first one's name is ""."""
        self.root = tempfile.mkdtemp(prefix="configqx-kfat-")
        self.dir = os.path.join(self.root, "mnt")
        self.images = images
        self.pid = None

    def image(self, name=""):
        return os.path.join(self.root, (name or "root") + ".img")

    def folder(self, name=""):
        return os.path.join(self.dir, name) if name else self.dir

    def environment(self):
        scratch = os.path.join(self.root, "tmp")
        os.makedirs(scratch, exist_ok=True)
        os.makedirs(APPLIANCE_CACHE, exist_ok=True)
        # KVM hangs on this machine; the emulator alone is slower but sure.
        return dict(os.environ, LIBGUESTFS_BACKEND="direct",
                    LIBGUESTFS_BACKEND_SETTINGS="force_tcg", LIBGUESTFS_CACHEDIR=APPLIANCE_CACHE,
                    TMPDIR=scratch)

    def mount(self):
        """None once mounted, else the reason why not."""
        reason = missing("mkfs.vfat", "guestmount", "guestunmount", "mcopy", "mmd")
        if reason:
            return reason
        if not os.path.exists("/dev/fuse"):
            return "no /dev/fuse on this machine"
        if not glob.glob("/boot/vmlinuz-*"):
            return "no kernel in /boot for the appliance (linux-image-amd64)"
        os.mkdir(self.dir)
        command = ["guestmount", "--format=raw"]
        mounts = []
        for i, (name, kib, files) in enumerate(self.images):
            folders = [n for n, _, _ in self.images[1:]] if i == 0 else ()
            make_image(self.image(name), kib, files, folders)
            command += ["-a", self.image(name)]
            device = "/dev/sd" + chr(ord("a") + i)
            # Owned by the user who runs the case, as a desktop mounts a stick;
            # else only root could write there.
            owner = f"uid={os.getuid()},gid={os.getgid()}"
            mounts += ["-m", f"{device}:/{name}:{owner}"]
        pid_file = os.path.join(self.root, "guestmount.pid")
        command += mounts + ["--rw", "--pid-file", pid_file, self.dir]
        started = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True, env=self.environment(),
                              timeout=KERNEL_MOUNT_TIMEOUT)
        self.mount_seconds = time.monotonic() - started
        if done.returncode != 0 or not os.path.ismount(self.dir):
            return "guestmount could not mount the images: " + (done.stderr.strip() or "no reason")
        with open(pid_file) as f:
            self.pid = int(f.read().strip())
        return None

    def detach(self):
        """Unmounts and waits for the appliance to end, after which the images
        hold all that was written."""
        if self.pid is None:
            return
        subprocess.run(["guestunmount", self.dir], capture_output=True, env=self.environment())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                os.kill(self.pid, 0)
            except ProcessLookupError:
                self.pid = None
                return
            time.sleep(0.1)
        raise AssertionError("guestmount did not end after guestunmount")

    def unmount(self):
        try:
            self.detach()
        finally:
            if self.pid is None:
                shutil.rmtree(self.root, ignore_errors=True)


def mounted_or_skip(test, volume):
    """Mounts `volume` for the test; where it cannot be, the test fails in CI
    and is skipped elsewhere."""
    test.addCleanup(volume.unmount)
    reason = volume.mount()
    if reason is not None:
        if IN_CI:
            test.fail("no FAT volume in CI: " + reason)
        test.skipTest("no FAT volume: " + reason)
