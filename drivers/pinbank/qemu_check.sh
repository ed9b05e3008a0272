#!/bin/bash
# Usage: qemu_check.sh PINBANK_KO [WORK_DIR]
# Not part of CI. Boots Debian's amd64 kernel (linux-image-<version>-amd64,
# the version pinbank.ko was built for) under QEMU's q35 machine with a
# busybox-static initramfs; inside, loads pinbank.ko, binds it by new_id to
# the emulated ICH9 LPC bridge (8086:2918, which lpc_ich would otherwise
# take), then binds it again after giving the bridge an I/O base, lists its
# GPIO chip, unbinds and unloads it, and prints the kernel's pinbank
# messages. Fails unless the second bind took, or when QEMU fails or times
# out. Needs qemu-system-x86 and busybox-static.
set -euo pipefail
ko=$(readlink -f "$1")
work=${2:-$(mktemp -d)}
version=$(modinfo -F vermagic "$ko" | cut -d' ' -f1)
kernel=/boot/vmlinuz-$version
[ -r "$kernel" ] || { echo "no $kernel (package linux-image-$version)"; exit 1; }

root=$work/initramfs
rm -rf "$root"
mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev"
cp /bin/busybox "$root/bin/busybox"
cp "$ko" "$root/pinbank.ko"
cat > "$root/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
echo "== insmod"; insmod /pinbank.ko && echo "insmod ok"
bridge=/sys/bus/pci/devices/0000:00:1f.0
echo "bridge: $(cat $bridge/vendor) $(cat $bridge/device)"
[ -e $bridge/driver ] && echo 0000:00:1f.0 > $bridge/driver/unbind
echo "== bind"; echo "8086 2918" > /sys/bus/pci/drivers/pinbank/new_id
ls -l $bridge/driver 2>/dev/null || echo "not bound"
# QEMU leaves the GPIO base (dword 0x48) zero: give it I/O base 0x1000 and
# bind again, when the register takes the write.
printf '\001\020\000\000' | dd of=$bridge/config bs=1 seek=72 conv=notrunc 2>/dev/null
echo "config 0x48: $(dd if=$bridge/config bs=1 skip=72 count=4 2>/dev/null | od -An -tx4)"
echo "== bind with I/O base set"
echo 0000:00:1f.0 > /sys/bus/pci/drivers/pinbank/bind
ls -l $bridge/driver 2>/dev/null || echo "not bound"
case "$(readlink $bridge/driver 2>/dev/null)" in
  */pinbank) echo "== check: pinbank bound" ;;
esac
for chip in /sys/class/gpio/gpiochip*; do
  [ -e "$chip" ] && echo "$chip: label $(cat $chip/label) base $(cat $chip/base) ngpio $(cat $chip/ngpio)"
done
[ -e $bridge/driver ] && echo 0000:00:1f.0 > $bridge/driver/unbind
echo "== rmmod"; rmmod pinbank && echo "rmmod ok"
echo "== kernel messages"; dmesg | grep -i pinbank
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc 2>/dev/null | gzip) > "$work/initramfs.gz"

timeout 600 qemu-system-x86_64 -M q35 -m 512 -nographic -no-reboot \
  -kernel "$kernel" -initrd "$work/initramfs.gz" \
  -append "console=ttyS0 quiet panic=-1" | tee "$work/console.log"
# QEMU ends well whatever happened inside: the bind is read from the console.
grep -q "== check: pinbank bound" "$work/console.log" ||
  { echo "pinbank did not bind"; exit 1; }
