# top showing one sleeping process of its own, refreshed seldom.
sleep 600 &
exec top -d 60 -p $!
